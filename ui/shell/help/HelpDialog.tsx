import { BookOpen, Keyboard, Layers, LifeBuoy, PenTool, Search, Shield, Zap, type LucideIcon } from 'lucide-react';
import { DialogHeader, DialogTitle, Overlay } from '../../shared/Overlay';
import { ExternalLink } from './ExternalLink';
import { MAKER_SUPPORT } from './product';

interface GuideItem {
  caption?: string;
  text: string;
}

interface GuideSection {
  heading: string;
  icon: LucideIcon;
  intro: string;
  items: GuideItem[];
}

const SECTIONS: GuideSection[] = [
  {
    heading: '1. Edit & Annotate',
    icon: PenTool,
    intro: 'The core of Korvel PDF Editor allows you to directly manipulate content on any PDF page.',
    items: [
      {
        caption: 'Adding Elements:',
        text: 'Use the Edit PDF options to add text boxes, images and shapes such as rectangles, circles, lines and arrows to the current page.',
      },
      {
        caption: 'Manipulating Objects:',
        text: 'Click an added element to select it and drag it to move it. Pull a corner handle to resize it, or the handle above it to rotate it freely.',
      },
      {
        caption: 'Text Styling:',
        text: "With a text selected, change its colour, font size, weight (bold), style (italic) and alignment from the editing palette.",
      },
      {
        caption: 'History (Undo/Redo):',
        text: 'Every change to a page is recorded, so you can step back with Undo and forward again with Redo.',
      },
    ],
  },
  {
    heading: '2. Global Search',
    icon: Search,
    intro: "Find exactly what you're looking for across the entire document instantly.",
    items: [
      {
        caption: 'Activating Search:',
        text: 'Click "Search" in the title bar to open the search panel for the active document.',
      },
      {
        caption: 'Advanced Matching:',
        text: 'Tick "Match Case" or "Whole Words Only" to narrow the results.',
      },
      {
        caption: 'In-Document Highlighting:',
        text: 'Every match is highlighted on the pages in transparent yellow. Click a result to scroll straight to its page.',
      },
    ],
  },
  {
    heading: '3. Organize, Split & Extract',
    icon: Layers,
    intro: 'Rearrange your PDF structure without losing quality.',
    items: [
      {
        caption: 'Arrange Pages:',
        text: 'Reorder the page thumbnails by drag and drop and delete the pages you do not need, then save the new order.',
      },
      {
        caption: 'Extract Pages:',
        text: 'Pick the pages you want and pull them out into a new PDF document.',
      },
      {
        caption: 'Split PDF:',
        text: 'Divide a large PDF into smaller files, for example one file for every given number of pages.',
      },
    ],
  },
  {
    heading: '4. Security & Watermarking',
    icon: Shield,
    intro: 'Protect your sensitive information and intellectual property.',
    items: [
      {
        caption: 'Encryption:',
        text: 'Set a user password, needed to open the document, and an owner password, needed to edit it. The file is protected with AES encryption.',
      },
      {
        caption: 'Permissions:',
        text: 'Restrict printing, modifying the document and copying its text.',
      },
      {
        caption: 'Watermarks:',
        text: 'Stamp a text or image watermark on every page and set its opacity, rotation angle and scale.',
      },
    ],
  },
  {
    heading: '5. Batch Processing',
    icon: Zap,
    intro: 'Save time by applying operations to multiple files simultaneously.',
    items: [
      { text: 'Add several PDF files to the list in Batch Process.' },
      { text: 'Choose one action and its settings once for all of them.' },
      { text: 'Process every listed file and save the results to an output folder; the source files stay untouched.' },
    ],
  },
];

const SHORTCUT_COLUMNS: Array<Array<[action: string, keys: string]>> = [
  [
    ['Zoom In', 'Ctrl + +'],
    ['Zoom Out', 'Ctrl + -'],
    ['Smooth Scroll', 'Ctrl + Mouse Wheel'],
  ],
  [
    ['Undo (While Editing)', 'Ctrl + Z'],
    ['Redo (While Editing)', 'Ctrl + Y'],
  ],
];

const ACCENT = 'text-brand';

function SectionHeading({ icon: Icon, children }: { icon: LucideIcon; children: string }) {
  return (
    <h3 className={`mb-3 flex items-center gap-2 border-b border-line-soft pb-2 text-[15px] font-bold ${ACCENT}`}>
      <Icon size={18} />
      {children}
    </h3>
  );
}

// Only the cross and "Close" close the guide: the backdrop and keys do nothing.
export function HelpDialog({ onClose }: { onClose: () => void }) {
  return (
    <Overlay veil="bg-black/40" label="Comprehensive User Guide">
      <div className="flex max-h-[85vh] w-full max-w-[896px] flex-col overflow-hidden rounded-lg border border-line-strong bg-surface-dim">
        <DialogHeader onClose={onClose} className="shrink-0 border-b border-dialog-rule">
          <DialogTitle icon={<BookOpen size={18} className={ACCENT} />}>Comprehensive User Guide</DialogTitle>
        </DialogHeader>

        <div data-testid="guide-body" className="min-h-0 flex-1 space-y-7 overflow-y-auto bg-white px-8 py-6 text-[13px] leading-6 text-slate-700">
          {SECTIONS.map((section) => (
            <section key={section.heading}>
              <SectionHeading icon={section.icon}>{section.heading}</SectionHeading>
              <p className="mb-2 text-slate-600">{section.intro}</p>
              <ul className="list-disc space-y-1.5 pl-5">
                {section.items.map((item) => (
                  <li key={item.text}>
                    {item.caption && <strong className="font-semibold text-slate-800">{item.caption}</strong>} {item.text}
                  </li>
                ))}
              </ul>
            </section>
          ))}
          <section>
            <SectionHeading icon={Keyboard}>Keyboard Shortcuts</SectionHeading>
            <div className="grid grid-cols-2 gap-x-8">
              {SHORTCUT_COLUMNS.map((rows, column) => (
                <div key={column} className="space-y-2">
                  {rows.map(([action, keys]) => (
                    <div key={action} className="flex items-center justify-between gap-3 border-b border-rule-faint pb-2">
                      <span>{action}</span>
                      <kbd className={`rounded border border-brand-tint-edge bg-brand-tint px-2 py-0.5 font-mono text-[11px] ${ACCENT}`}>{keys}</kbd>
                    </div>
                  ))}
                </div>
              ))}
            </div>
          </section>
        </div>

        <div className="flex shrink-0 items-center justify-between border-t border-dialog-rule px-5 py-3">
          <ExternalLink href={MAKER_SUPPORT} className="flex items-center gap-1.5 text-[13px] font-medium text-slate-600 hover:text-brand">
            <LifeBuoy size={16} />
            Get Support
          </ExternalLink>
          <button type="button" onClick={onClose} className="h-8 rounded bg-brand px-5 text-[13px] font-medium text-white hover:bg-brand-hover">
            Close
          </button>
        </div>
      </div>
    </Overlay>
  );
}
