import { LayoutGrid, RotateCw, Trash2 } from 'lucide-react';
import { memo, useEffect, useRef, useState, type DragEvent } from 'react';
import { PageThumbnail } from '../../shared/PageThumbnail';
import { openDialog, readFile, saveDialog, type DocumentRecord } from '../../platform/host';
import { PDF_FILTERS } from '../../shared/fileRecords';
import { GridBox } from '../../shared/GridBox';
import { GridBusyLayer } from '../../shared/GridBusyLayer';
import { HeadingButton } from '../../shared/HeadingButton';
import { LoadError } from '../../shared/LoadError';
import { NoDocumentPrompt } from '../../shared/NoDocumentPrompt';
import { ToolHeading } from '../../shared/ToolHeading';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import { takeDocument, type PdfLoading } from '../../shared/pdfjs';
import { engineWorker } from '../../shared/engineWorker';
import { oneAtATime } from '../../shared/runs';
import { loadFailedRefusal } from '../../shared/errors';
import { hostSteps } from '../../shared/saving';
import { hostFileVersion, type FileVersion } from '../../shared/sourceVersion';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePreparedWorker } from '../../shared/usePreparedWorker';
import { usePdfDocument } from '../../shared/usePdfDocument';
import { WindowedGrid } from '../../shared/WindowedGrid';
import {
  BLANK,
  blankCard,
  cardsForFile,
  deleteCards,
  dropCard,
  insertFromFiles,
  rotateCards,
  SAVE_TITLE,
  saveArrangement,
  toggleCard,
  type ArrangeEngines,
  type PageCard,
} from './arrangeTool';

const arrangeWorker = engineWorker<ArrangeEngines>('arrange');

// Inserting and saving take turns, for the window's life: a request made while
// one runs is refused, also from the tool opened again meanwhile.
const arrangeRequest = oneAtATime((job: () => Promise<void>) => job(), 'Arrange Pages is busy; the new request was refused.');

const cardElementId = (card: PageCard) => `arrange-card-${card.id}`;

/** The active document's file, and how it stood when it was read for its previews. */
interface ActiveFile {
  path: string;
  version: FileVersion;
}

const activeFile = async (path: string): Promise<ActiveFile> => ({ path, version: await hostFileVersion(path) });

/**
 * Each inserted file opened once for its previews while the view lives, reused
 * by every later insert of that path; a failed open is not kept. The active
 * document is the hook's, and an insert of its own file reuses it. Each keeps
 * how its file stood when it was read, so a save takes no other file's pages.
 */
function usePreviewCache(active: { doc: PDFDocumentProxy | null; file: ActiveFile | undefined }) {
  const cache = useRef(new Map<string, Promise<PDFDocumentProxy>>());
  const holds = useRef(new Set<PdfLoading>());
  const versions = useRef(new Map<string, FileVersion>());
  const [previews, setPreviews] = useState<Record<string, PDFDocumentProxy>>({});
  useEffect(() => {
    const held = holds.current;
    return () => held.forEach((hold) => void hold.destroy());
  }, []);
  const isActive = (path: string) => active.doc !== null && active.file?.path === path;
  const open = (path: string): Promise<PDFDocumentProxy> => {
    if (isActive(path)) return Promise.resolve(active.doc as PDFDocumentProxy);
    let doc = cache.current.get(path);
    if (!doc) {
      doc = (async () => {
        // Taken before the read: a file replaced in between shows as changed, never the other way.
        const version = await hostFileVersion(path);
        const hold = takeDocument(path);
        holds.current.add(hold);
        const opened = await hold.promise;
        versions.current.set(path, version);
        return opened;
      })();
      cache.current.set(path, doc);
      doc.then(
        (d) => setPreviews((current) => ({ ...current, [path]: d })),
        () => cache.current.delete(path),
      );
    }
    return doc;
  };
  return {
    open,
    preview: (path: string) => (isActive(path) ? (active.doc as PDFDocumentProxy) : previews[path]),
    shown: (path: string) => (isActive(path) ? active.file?.version : versions.current.get(path)),
  };
}

function SelectBox({ selected }: { selected: boolean }) {
  return (
    <span
      className={`absolute left-2 top-2 z-10 flex h-5 w-5 items-center justify-center rounded border ${
        selected ? 'border-brand bg-brand' : 'border-gray-300 bg-white/90 opacity-0 group-hover:opacity-100'
      }`}
    >
      {selected && (
        <svg width="12" height="12" viewBox="0 0 12 12" fill="none" aria-hidden="true">
          <path d="M10 3L4.5 8.5L2 6" stroke="white" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      )}
    </span>
  );
}

function CardFace({ card, preview, selected, onToggle }: { card: PageCard; preview?: PDFDocumentProxy; selected: boolean; onToggle: () => void }) {
  if (card.sourceFile === BLANK) {
    return (
      <div className="group flex cursor-pointer flex-col items-center" onClick={onToggle}>
        <div
          className={`relative flex aspect-[1/1.414] w-full items-center justify-center rounded-sm bg-white text-xs text-gray-400 ${
            selected ? 'outline-2 outline-brand' : 'border border-gray-300'
          }`}
        >
          <SelectBox selected={selected} />
          Blank Page
        </div>
        <span className="mt-2 text-xs font-medium text-gray-700">Blank</span>
      </div>
    );
  }
  return (
    <div className="flex flex-col items-center">
      {preview ? (
        <PageThumbnail
          pdfDoc={preview}
          pageNumber={card.originalPageNum}
          width={300}
          hidePageNumber
          isSelected={selected}
          rotation={card.rotation}
          onToggleSelect={onToggle}
          className="w-full"
        />
      ) : (
        <div className="aspect-[1/1.414] w-full animate-pulse rounded-sm bg-gray-200" />
      )}
      <span className="mt-2 text-xs font-medium text-gray-700">Page {card.originalPageNum}</span>
    </div>
  );
}

// Drawn again only when its document changes, not for every batch of lines the window's log takes while a run goes.
export const ArrangeView = memo(function ArrangeView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [cards, setCards] = useState<PageCard[]>([]);
  const [selection, setSelection] = useState<Set<string>>(() => new Set());
  const [running, setRunning] = useState(false);
  // Read by the drag handlers as it is now, not as of the last render.
  const draggedId = useRef<string | null>(null);
  const [overId, setOverId] = useState<string | null>(null);
  // The earlier document's cards stay until the next one is read; a new record
  // of the same file deals its cards afresh.
  const opened = usePdfDocument(activeDoc, {
    failureLine: 'Failed to load PDF for arrange:',
    keep: 'until-replaced',
    reopenForRecord: true,
    before: activeFile,
    onOpened: (doc) => {
      if (activeDoc) setCards(cardsForFile(activeDoc.full_path, doc.numPages));
      setSelection(new Set());
    },
  });
  const loading = opened.loading;
  const loadError = opened.failure ? 'Failed to load document.' : '';
  const { open, preview, shown } = usePreviewCache({ doc: opened.doc, file: opened.taken });
  usePreparedWorker(arrangeWorker.prepare);
  // After a failed load the cards are the document's before: no request may act on them.
  const refusedAfterFailedLoad = () => {
    if (loadError) window.alert(loadFailedRefusal(loadError));
    return loadError !== '';
  };

  useEffect(() => {
    if (activeDoc) return;
    setCards([]);
    setSelection(new Set());
  }, [activeDoc]);

  useBusEvent('arrange-add-blank', () => {
    if (!refusedAfterFailedLoad()) setCards((current) => [...current, blankCard()]);
  });
  useBusEvent('arrange-add-pdf', () => {
    if (refusedAfterFailedLoad()) return;
    void arrangeRequest(async () => {
      const made = await insertFromFiles({
        ...hostSteps(setRunning),
        pickFiles: () => openDialog({ multiple: true, filters: PDF_FILTERS }),
        pageCount: async (path) => (await open(path)).numPages,
      });
      if (made.length > 0) setCards((current) => [...current, ...made]);
    });
  });
  useBusEvent('arrange-save', () => {
    if (refusedAfterFailedLoad()) return;
    const snapshot = cards;
    void arrangeRequest(() =>
      saveArrangement(snapshot, {
        ...hostSteps(setRunning),
        askSavePath: () => saveDialog({ title: SAVE_TITLE, filters: PDF_FILTERS }),
        read: readFile,
        shown,
        engine: arrangeWorker,
      }),
    );
  });

  if (!activeDoc) return <NoDocumentPrompt icon={LayoutGrid} text="Select a document from the left sidebar to arrange its pages." />;

  const element = (id: string) => document.getElementById(`arrange-card-${id}`);
  const clearDrag = () => {
    draggedId.current = null;
    setOverId(null);
  };
  const dragHandlers = (card: PageCard) => ({
    draggable: true,
    onDragStart: (event: DragEvent) => {
      draggedId.current = card.id;
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('text/plain', card.id);
      // A drag that has already ended by then leaves the card as it is.
      setTimeout(() => {
        const el = element(card.id);
        if (el && draggedId.current === card.id) el.style.opacity = '0.5';
      }, 0);
    },
    onDragOver: (event: DragEvent) => {
      event.preventDefault();
      if (draggedId.current !== null && draggedId.current !== card.id) setOverId(card.id);
    },
    onDrop: (event: DragEvent) => {
      event.preventDefault();
      const dragged = draggedId.current;
      if (dragged === null || dragged === card.id) return;
      setCards((current) => dropCard(current, dragged, card.id));
      clearDrag();
    },
    onDragEnd: () => {
      const el = element(card.id);
      if (el) el.style.opacity = '';
      clearDrag();
    },
  });

  return (
    <div data-testid="arrange-view" className="flex h-full w-full flex-col bg-surface-dim p-6">
      <ToolHeading title="Arrange Pages" description="Drag and drop pages to reorder, or select pages to delete/rotate.">
        {selection.size > 0 && (
          <>
            <HeadingButton onClick={() => setCards((current) => rotateCards(current, selection))}>
              <RotateCw size={15} />
              Rotate
            </HeadingButton>
            <HeadingButton
              onClick={() => {
                setCards((current) => deleteCards(current, selection));
                setSelection(new Set());
              }}
            >
              <Trash2 size={15} />
              Delete
            </HeadingButton>
          </>
        )}
      </ToolHeading>
      <GridBox overlay={(loading || running) && <GridBusyLayer text="Processing..." />}>
        {loadError ? (
          <LoadError text={loadError} />
        ) : (
          <WindowedGrid
            testId="arrange-grid"
            className="grid grid-cols-2 gap-6 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5"
            count={cards.length}
            // Keyed by place, not by card: WebKitGTK shows a canvas that React moves
            // within the page blank, so a reordered place draws its new page instead.
            renderItem={(place) => {
              const card = cards[place];
              return (
                <div
                  key={place}
                  id={cardElementId(card)}
                  data-testid="arrange-card"
                  data-over={overId === card.id}
                  {...dragHandlers(card)}
                  className={`rounded-md p-1 transition-transform ${overId === card.id ? 'scale-105 border-2 border-dashed border-blue-500' : 'border-2 border-transparent'}`}
                >
                  <CardFace
                    card={card}
                    preview={preview(card.sourceFile)}
                    selected={selection.has(card.id)}
                    onToggle={() => setSelection((current) => toggleCard(current, card.id))}
                  />
                </div>
              );
            }}
          />
        )}
      </GridBox>
    </div>
  );
});
