// Date texts of a record's `date` (decimal milliseconds since 1970, as text).

/** The leading decimal digits of the text as a number, or null when it has none. */
function leadingMilliseconds(date: string): number | null {
  const digits = /^\d+/.exec(date);
  return digits ? Number(digits[0]) : null;
}

/** "Date Added" of the import table: e.g. Dec 14, 2026 in English; "Unknown" without a usable date. */
export function importDateText(date: string, locale?: string): string {
  const ms = leadingMilliseconds(date);
  const instant = ms === null ? null : new Date(ms);
  if (!instant || Number.isNaN(instant.getTime())) return 'Unknown';
  return instant.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: '2-digit' });
}

/** "Date:" of Document Info: e.g. Jan 5, 2026; "-" without a usable date, and for 0. */
export function documentInfoDateText(date: string | undefined): string {
  const ms = date === undefined ? null : leadingMilliseconds(date);
  if (!ms) return '-';
  const instant = new Date(ms);
  if (Number.isNaN(instant.getTime())) return '-';
  return instant.toLocaleDateString('en-US', { year: 'numeric', month: 'short', day: 'numeric' });
}
