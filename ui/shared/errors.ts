// Failures reach the tools in two forms: library errors as Error objects and
// host failures as the host's bare error text.

/** The failure's own text: its message, or the host's text itself. */
export const failureText = (error: unknown) =>
  typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
