// References by number without the library's text key: its own lookup writes
// "n g R" for every call, and a copy or a load asks for hundreds of thousands.
import { PDFRef } from 'pdf-lib';

const firstGeneration = new Map<number, PDFRef>();

/** The library's one reference object for object `objectNumber`, generation `generation`. */
export function refOf(objectNumber: number, generation = 0): PDFRef {
  if (generation !== 0) return PDFRef.of(objectNumber, generation);
  let ref = firstGeneration.get(objectNumber);
  if (!ref) firstGeneration.set(objectNumber, (ref = PDFRef.of(objectNumber)));
  return ref;
}
