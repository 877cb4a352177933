// Names the tools suggest for the files they write.

/**
 * The source name less a final ".pdf" (in any case), then `suffix`:
 * suggestName("Report.PDF", "_secured.pdf") gives "Report_secured.pdf".
 * A name without that ending keeps its whole text.
 */
export function suggestName(name: string, suffix: string): string {
  const stem = name.toLowerCase().endsWith('.pdf') ? name.slice(0, -'.pdf'.length) : name;
  return stem + suffix;
}
