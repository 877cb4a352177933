// The page picture as the recogniser takes it: an 8-bit grey portable map
// (PGM) made from the canvas's pixels. Reading the pixels directly avoids the
// web view's asynchronous canvas encoding, which at times handed the engine a
// blank picture, and the engine binarises grey anyway.

/** A PGM of `width` x `height` from RGBA pixels, transparent parts on white. */
export function grayPortableMap(rgba: ArrayLike<number>, width: number, height: number): Uint8Array {
  if (rgba.length !== width * height * 4) throw new Error('The picture does not have width x height pixels');
  const header = new TextEncoder().encode(`P5\n${width} ${height}\n255\n`);
  const out = new Uint8Array(header.length + width * height);
  out.set(header);
  for (let i = 0, o = header.length; i < rgba.length; i += 4, o++) {
    const luma = 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
    const alpha = rgba[i + 3] / 255;
    out[o] = Math.round(luma * alpha + 255 * (1 - alpha));
  }
  return out;
}
