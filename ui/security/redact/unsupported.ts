/** The page cannot be redacted by its content; its picture is the way. */
export class Unsupported extends Error {}
