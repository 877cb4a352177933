import { Loader2 } from 'lucide-react';
import { useEffect, useRef } from 'react';

/**
 * The loader turns an eighth at a time, twice a second. Each change of the
 * window is drawn whole by the software compositor, about 0.4 s of processor
 * time: turned smoothly by the style's animation, the loader alone took three
 * cores from the worker doing the run.
 */
const STEP_DEGREES = 45;
const STEP_MS = 500;

export function Spinner({ text }: { text: string }) {
  const icon = useRef<SVGSVGElement>(null);
  useEffect(() => {
    let turn = 0;
    const timer = setInterval(() => {
      turn = (turn + STEP_DEGREES) % 360;
      icon.current?.style.setProperty('transform', `rotate(${turn}deg)`);
    }, STEP_MS);
    return () => clearInterval(timer);
  }, []);
  return (
    <>
      <Loader2 ref={icon} size={40} className="text-brand" />
      <p className="mt-3 text-sm font-medium text-slate-700">{text}</p>
    </>
  );
}
