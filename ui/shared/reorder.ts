// The queue's drag-and-drop rule, shared by list rows and grid cards.

/** The dragged position: the drag data as a decimal number, or the remembered one when it is empty. */
export function dragSource(dragData: string, remembered: number | null): number | null {
  if (dragData === '') return remembered;
  const position = Number(dragData);
  return Number.isInteger(position) ? position : null;
}

/**
 * The queue after dropping the item at `from` onto the item at `to`: taken out,
 * then put back at index `to` of the shortened queue, so it ends where its
 * target was. The same queue when `from` names no item or equals `to`.
 */
export function moveItem<T>(queue: T[], from: number | null, to: number): T[] {
  if (from === null || from < 0 || from >= queue.length || from === to) return queue;
  const next = queue.slice();
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}
