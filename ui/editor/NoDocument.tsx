export function NoDocument() {
  return (
    <div className="flex h-full w-full flex-col items-center justify-center bg-surface-dim text-center">
      <img src="./pdf.svg" alt="" draggable={false} className="mb-5 h-28 w-28 opacity-25" />
      <h2 className="text-lg font-semibold text-slate-600">No Document Selected</h2>
      <p className="mt-1 text-sm text-slate-500">Import a PDF file to view it here.</p>
    </div>
  );
}
