import { Spinner } from './Spinner';

/** Half-transparent white over a page grid's box; what lies beneath stays visible. */
export function GridBusyLayer({ text }: { text: string }) {
  return (
    <div data-testid="busy" className="absolute inset-0 z-20 flex flex-col items-center justify-center bg-white/60">
      <Spinner text={text} />
    </div>
  );
}
