import { FileText, Loader2, Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { useBusEvent } from '../../shared/useBusEvent';
import { WindowedGrid } from '../../shared/WindowedGrid';
import { EMPTY_SEARCH, markedParts, type SearchResult } from './searchEngine';
import { searchFile } from './searchFile';

const isBlank = (text: string) => text.trim() === '';

function Snippet({ text, input, matchCase }: { text: string; input: string; matchCase: boolean }) {
  return (
    <p className="mt-1 line-clamp-2 text-[12px] leading-snug text-slate-600">
      {markedParts(text, input, matchCase).map((part, index) =>
        part.marked ? (
          <mark key={index} className="bg-yellow-200 text-inherit">
            {part.text}
          </mark>
        ) : (
          part.text
        ),
      )}
    </p>
  );
}

export function SearchPanel({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [input, setInput] = useState('');
  const [matchCase, setMatchCase] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [searching, setSearching] = useState(false);
  const [results, setResults] = useState<SearchResult[]>([]);
  const [searched, setSearched] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    field.current?.focus();
    const again = setTimeout(() => field.current?.focus(), 50);
    return () => {
      clearTimeout(again);
      mounted.current = false;
      // Leaving the tool takes the marks off the pages.
      sendEvent('update-search-query', EMPTY_SEARCH);
    };
  }, []);
  useBusEvent('open-global-search', () => field.current?.focus());

  const canSearch = !!activeDoc && !isBlank(input) && !searching;

  const search = async () => {
    if (!activeDoc || !canSearch) return;
    setSearching(true);
    setResults([]);
    setSearched(false);
    try {
      // Read in workers: the window keeps answering while thousands of pages are read.
      const found = await searchFile(activeDoc.full_path, input, { matchCase, wholeWord });
      // A search that ends after the panel went must not mark the pages again.
      if (!mounted.current) return;
      setResults(found.results);
      setSearched(true);
      sendEvent('update-search-query', found.config);
    } catch (error) {
      console.error('Search error:', error);
    } finally {
      if (mounted.current) setSearching(false);
    }
  };

  const changeInput = (text: string) => {
    setInput(text);
    if (!isBlank(text)) return;
    setResults([]);
    setSearched(false);
    sendEvent('update-search-query', EMPTY_SEARCH);
  };

  return (
    <div data-testid="search-panel" className="space-y-3 px-4 pb-4 pt-1">
      <div className="relative">
        <Search size={14} className="pointer-events-none absolute left-2.5 top-1/2 -translate-y-1/2 text-slate-400" />
        <input
          ref={field}
          data-testid="search-input"
          value={input}
          placeholder="Search in document..."
          onChange={(event) => changeInput(event.target.value)}
          onKeyDown={(event) => event.key === 'Enter' && void search()}
          className="h-9 w-full rounded border border-line-strong bg-white pl-8 pr-2.5 text-[13px] text-slate-800 outline-none placeholder:text-slate-400 focus:border-brand"
        />
      </div>

      <div className="space-y-1.5">
        {(
          [
            ['Match Case', matchCase, setMatchCase],
            ['Whole Words Only', wholeWord, setWholeWord],
          ] as const
        ).map(([caption, checked, set]) => (
          <label key={caption} className="flex cursor-pointer items-center gap-2 text-[12px] text-slate-700">
            <input type="checkbox" checked={checked} onChange={(event) => set(event.target.checked)} className="h-3.5 w-3.5 accent-brand" />
            {caption}
          </label>
        ))}
      </div>

      <button
        type="button"
        disabled={!canSearch}
        onClick={() => void search()}
        className="flex h-9 w-full items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-hover disabled:cursor-not-allowed disabled:opacity-50"
      >
        {searching ? <Loader2 size={15} className="animate-spin" /> : <Search size={15} />}
        {searching ? 'Searching...' : 'Search'}
      </button>

      {searched && (
        <p data-testid="search-count" className="text-[12px] font-semibold text-slate-600">
          {results.length} Results Found
        </p>
      )}
      {searched && !searching && results.length === 0 && (
        <p data-testid="search-empty" className="text-[12px] text-slate-500">
          No results found for "{input}".
        </p>
      )}
      {!searched && !searching && results.length === 0 && (
        <p data-testid="search-hint" className="text-[12px] text-slate-500">
          Enter a term to search across the entire document.
        </p>
      )}
      {results.length > 0 && (
        // Only the results near the view are mounted: thousands of them at once held the window for seconds.
        <WindowedGrid
          testId="search-results"
          className="flex flex-col gap-1.5"
          count={results.length}
          renderItem={(index) => {
            const result = results[index];
            return (
              <button
                key={index}
                type="button"
                data-page={result.pageNumber}
                onClick={() => sendEvent('scroll-to-page', result.pageNumber)}
                // One height for every result, as the windowed list needs.
                className="h-[72px] w-full shrink-0 overflow-hidden rounded border border-line bg-white px-3 py-2 text-left hover:border-brand hover:bg-surface"
              >
                <span className="flex items-center gap-1.5 text-[12px] font-semibold text-slate-800">
                  <FileText size={13} className="text-brand" />
                  Page {result.pageNumber}
                </span>
                <Snippet text={result.textSnippet} input={input} matchCase={matchCase} />
              </button>
            );
          }}
        />
      )}
    </div>
  );
}
