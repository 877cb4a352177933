// Class lists that several subsystems draw with, and the colours drawn outside
// the style sheet's classes.

/** Greyed: 40 % opacity in grey-scale, taking no pointer input. */
export const GREYED = 'pointer-events-none opacity-40 grayscale';
export const SMALL_CAPS_HEADING = 'text-[11px] font-semibold uppercase tracking-wider text-slate-500';

/** The outline of a shape while it is being drawn: on screen only, never in a file. */
export const DRAFT_SHAPE_STROKE = '#3b82f6';
