import { ChevronDown } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import { GREYED, SMALL_CAPS_HEADING } from '../shared/designTokens';
import { sameDocument } from '../shared/documents';
import type { ToolDefinition } from '../shared/toolDefinition';
import type { Setter, ToolId } from '../shared/workspaceInputs';
import { BOTTOM_TOOLS, TOOL_GROUPS } from './toolList';

export interface ToolSidebarProps {
  activeTool: ToolId;
  setActiveTool: Setter<ToolId>;
  importedDocs: DocumentRecord[];
  activeDoc: DocumentRecord | null;
  setActiveDoc: Setter<DocumentRecord | null>;
}

function ToolEntry({ tool, active, onPick }: { tool: ToolDefinition; active: boolean; onPick: (tool: ToolId) => void }) {
  const { id, icon: Icon } = tool;
  return (
    <button
      type="button"
      data-tool={id}
      aria-pressed={active}
      onClick={() => onPick(id)}
      className={`flex h-8 w-full items-center gap-2.5 rounded px-2.5 text-left text-[13px] ${
        active ? 'bg-sidebar-active font-medium text-slate-900' : 'text-slate-700 hover:bg-black/[0.06]'
      }`}
    >
      <Icon size={16} strokeWidth={1.75} className="shrink-0" />
      <span className="truncate">{id}</span>
    </button>
  );
}

export function ToolSidebar({ activeTool, setActiveTool, importedDocs, activeDoc, setActiveDoc }: ToolSidebarProps) {
  const [pickerOpen, setPickerOpen] = useState(false);
  const picker = useRef<HTMLDivElement>(null);

  // The first record becomes active when none is; an empty list leaves none.
  // Runs on list changes only, not when the user picks another document.
  useEffect(() => {
    setActiveDoc((current) => (importedDocs.length === 0 ? null : (current ?? importedDocs[0])));
  }, [importedDocs, setActiveDoc]);

  useEffect(() => {
    const closeOutside = (event: MouseEvent) => {
      if (!picker.current?.contains(event.target as Node)) setPickerOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    return () => document.removeEventListener('mousedown', closeOutside);
  }, []);

  const nothingImported = importedDocs.length === 0;

  return (
    <aside className="flex w-[220px] shrink-0 flex-col border-r border-chrome-edge bg-sidebar">
      <div className="relative z-20 border-b border-sidebar-band-edge bg-sidebar-band px-3 pb-3 pt-2.5" ref={picker}>
        <div className={`${SMALL_CAPS_HEADING} mb-1.5 px-0.5`}>Active Document</div>
        <div className="relative">
        <button
          type="button"
          data-testid="document-picker"
          onClick={() => setPickerOpen((open) => !open)}
          className="flex h-9 w-full items-center gap-2 rounded border border-picker-edge bg-white px-2 text-left text-[13px] text-slate-800 hover:border-picker-edge-hover"
        >
          <img src="./pdf.svg" alt="" draggable={false} className="h-4 w-4 shrink-0" />
          <span className="min-w-0 flex-1 truncate">{activeDoc ? activeDoc.name : 'No Document'}</span>
          <ChevronDown size={15} className="shrink-0 text-slate-500" />
        </button>
        {pickerOpen && !nothingImported && (
          <ul
            data-testid="document-list"
            className="absolute left-0 right-0 top-full mt-1 max-h-72 overflow-y-auto rounded border border-picker-edge bg-white py-1"
          >
            {importedDocs.map((doc, index) => {
              const isActive = sameDocument(doc, activeDoc);
              return (
                <li key={`${doc.full_path}#${index}`}>
                  <button
                    type="button"
                    title={doc.full_path}
                    onClick={() => {
                      setActiveDoc(doc);
                      setPickerOpen(false);
                    }}
                    className={`flex w-full items-center gap-2 px-2.5 py-1.5 text-left text-[13px] ${
                      isActive ? 'bg-picker-current font-semibold text-slate-900' : 'text-slate-700 hover:bg-accent hover:text-white'
                    }`}
                  >
                    <img src="./pdf.svg" alt="" draggable={false} className="h-3.5 w-3.5 shrink-0" />
                    <span className="truncate">{doc.name}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        </div>
      </div>

      <nav data-testid="tool-groups" className={`min-h-0 flex-1 overflow-y-auto px-2 py-2 ${nothingImported ? GREYED : ''}`}>
        {TOOL_GROUPS.map((group) => (
          <section key={group.heading} className="mb-2">
            <h3 className={`${SMALL_CAPS_HEADING} px-2.5 pb-1 pt-2`}>{group.heading}</h3>
            {group.tools.map((tool) => (
              <ToolEntry key={tool.id} tool={tool} active={tool.id === activeTool} onPick={setActiveTool} />
            ))}
          </section>
        ))}
      </nav>

      <div className="border-t border-sidebar-band-edge bg-sidebar-band px-2 py-2">
        {BOTTOM_TOOLS.map((tool) => (
          <ToolEntry key={tool.id} tool={tool} active={tool.id === activeTool} onPick={setActiveTool} />
        ))}
      </div>
    </aside>
  );
}
