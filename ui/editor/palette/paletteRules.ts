// Reading what the palette's controls hold: the image file picked for
// "Add Image" and the whole number typed in the font-size field.

const IMAGE_TYPES: Record<string, string> = {
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
};

/** The image type by the text after the path's last "."; PNG for anything else. */
export function imageTypeOf(path: string): string {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  return IMAGE_TYPES[extension] ?? 'image/png';
}

// btoa takes a string of byte values; build it in slices to keep argument lists short.
const SLICE = 0x8000;

export function dataUrlOf(bytes: Uint8Array, type: string): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += SLICE) binary += String.fromCharCode(...bytes.subarray(i, i + SLICE));
  return `data:${type};base64,${btoa(binary)}`;
}

/** An optional sign and the leading digits; what follows is ignored. Null when there are none. */
export function leadingWholeNumber(text: string): number | null {
  const match = /^\s*([+-]?\d+)/.exec(text);
  return match ? Number.parseInt(match[1], 10) : null;
}

/**
 * A colour from a custom colour pop-up with the pop-up's opacity: #rgb and
 * #rrggbb gain an alpha pair below 100 %; any other text is sent as typed.
 */
export function withOpacity(color: string, percent: number): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(color);
  const hex = short ? `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}` : color;
  if (percent >= 100 || !/^#[0-9a-f]{6}$/i.test(hex)) return color;
  const alpha = Math.round((Math.max(0, percent) / 100) * 255);
  return hex + alpha.toString(16).padStart(2, '0');
}
