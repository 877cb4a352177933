// Class lists that several subsystems draw with.

/** Greyed: 40 % opacity in grey-scale, taking no pointer input. */
export const GREYED = 'pointer-events-none opacity-40 grayscale';
export const SMALL_CAPS_HEADING = 'text-[11px] font-semibold uppercase tracking-wider text-slate-500';
