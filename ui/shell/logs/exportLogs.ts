import { saveDialog, writeFile } from '../../platform/host';
import type { LogEntry } from '../../shared/logger';
import { LOG_FILE_FILTER, LOG_FILE_NAME, logFileText } from './logText';

/**
 * Writes `entries` (the log as it stood at the click) to a file the user picks.
 * The outcome goes to a native message box, which the page does not wait for.
 */
export async function exportLogs(entries: readonly LogEntry[]): Promise<void> {
  // Fixed before the dialog opens: entries logged meanwhile are not in the file.
  const text = logFileText(entries);
  try {
    const path = await saveDialog({ filters: [LOG_FILE_FILTER], defaultPath: LOG_FILE_NAME });
    if (!path) return;
    await writeFile(path, new TextEncoder().encode(text));
    window.alert('Logs exported successfully to ' + path);
  } catch (error) {
    console.error('Failed to export logs:', error);
    window.alert('Failed to export logs.');
  }
}
