// A persistent map from page number to that page's items. Setting a page
// copies only the small table of chunks and the one chunk that holds the page,
// so a history of many steps on a long document costs what the steps change.

const CHUNK_BITS = 5;
const CHUNK = 1 << CHUNK_BITS;
const SLOT = CHUNK - 1;

type Chunk<V> = readonly (V | undefined)[];

export class PageMap<V> {
  private constructor(
    private readonly chunks: readonly (Chunk<V> | undefined)[],
    readonly size: number,
  ) {}

  static empty<V>(): PageMap<V> {
    return new PageMap<V>([], 0);
  }

  get(page: number): V | undefined {
    return this.chunks[page >> CHUNK_BITS]?.[page & SLOT];
  }

  has(page: number): boolean {
    return this.get(page) !== undefined;
  }

  /** A map with these pages set; every other page, and every untouched chunk, is shared. */
  withPages(pages: Iterable<readonly [number, V]>): PageMap<V> {
    let chunks: (Chunk<V> | undefined)[] | null = null;
    const copied = new Set<number>();
    let size = this.size;
    for (const [page, value] of pages) {
      if (!Number.isInteger(page) || page < 0) throw new RangeError(`not a page number: ${page}`);
      const at = page >> CHUNK_BITS;
      const table: (Chunk<V> | undefined)[] = (chunks ??= [...this.chunks]);
      if (!copied.has(at)) {
        table[at] = table[at] ? [...table[at]] : new Array<V | undefined>(CHUNK).fill(undefined);
        copied.add(at);
      }
      const chunk = table[at] as (V | undefined)[];
      if (chunk[page & SLOT] === undefined) size += 1;
      chunk[page & SLOT] = value;
    }
    return chunks ? new PageMap(chunks, size) : this;
  }

  with(page: number, value: V): PageMap<V> {
    return this.withPages([[page, value]]);
  }

  /** Pages that hold a value, in page order. */
  *entries(): Generator<[number, V]> {
    for (let at = 0; at < this.chunks.length; at++) {
      const chunk = this.chunks[at];
      if (!chunk) continue;
      for (let slot = 0; slot < CHUNK; slot++) {
        const value = chunk[slot];
        if (value !== undefined) yield [(at << CHUNK_BITS) + slot, value];
      }
    }
  }

  [Symbol.iterator]() {
    return this.entries();
  }
}
