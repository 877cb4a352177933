// Brings a document's XML metadata packet in line with the information entries
// the tool writes, so viewers that prefer the packet show the new values. The
// packet is edited as text (this runs where no DOM parser exists): the old
// values of the edited properties go, in element or attribute form, and one
// description holding the new ones is added; everything else stays.

const NAMESPACES = {
  rdf: 'http://www.w3.org/1999/02/22-rdf-syntax-ns#',
  dc: 'http://purl.org/dc/elements/1.1/',
  pdf: 'http://ns.adobe.com/pdf/1.3/',
  xmp: 'http://ns.adobe.com/xap/1.0/',
} as const;

type Namespace = keyof typeof NAMESPACES;

export interface XmpValues {
  title: string;
  author: string;
  subject: string;
  keywords: string[];
  creator: string;
  producer: string;
  /** Written as the modification and metadata dates when given. */
  modified?: Date;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const escapeXml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&apos;');

/** The prefix the packet binds to a namespace, or the usual one. */
function prefixOf(xml: string, ns: Namespace): string {
  const declared = new RegExp(`xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*(["'])${escapeRegExp(NAMESPACES[ns])}\\2`).exec(xml);
  return declared?.[1] ?? ns;
}

/** Takes out every value of one property: empty elements, elements with content, and attributes. */
function withoutProperty(xml: string, qualified: string): string {
  const name = escapeRegExp(qualified);
  return xml
    .replace(new RegExp(`<${name}(\\s[^<>]*)?/>`, 'g'), '')
    .replace(new RegExp(`<${name}(\\s[^<>]*)?>[\\s\\S]*?</${name}\\s*>`, 'g'), '')
    .replace(new RegExp(`\\s${name}\\s*=\\s*("[^"]*"|'[^']*')`, 'g'), '');
}

const PROPERTIES: Array<[Namespace, string]> = [
  ['dc', 'title'],
  ['dc', 'creator'],
  ['dc', 'description'],
  ['dc', 'subject'],
  ['pdf', 'Keywords'],
  ['pdf', 'Producer'],
  ['xmp', 'CreatorTool'],
];
const DATES: Array<[Namespace, string]> = [
  ['xmp', 'ModifyDate'],
  ['xmp', 'MetadataDate'],
];

const xmpDate = (date: Date) => date.toISOString().replace(/\.\d{3}Z$/, 'Z');

/** The new values as one description; empty texts are left out, so readers fall back to the (empty) entries. */
function description(values: XmpValues): string {
  const li = (text: string, lang = false) => `<rdf:li${lang ? ' xml:lang="x-default"' : ''}>${escapeXml(text)}</rdf:li>`;
  const parts: string[] = [];
  if (values.title) parts.push(`<dc:title><rdf:Alt>${li(values.title, true)}</rdf:Alt></dc:title>`);
  if (values.author) parts.push(`<dc:creator><rdf:Seq>${li(values.author)}</rdf:Seq></dc:creator>`);
  if (values.subject) parts.push(`<dc:description><rdf:Alt>${li(values.subject, true)}</rdf:Alt></dc:description>`);
  if (values.keywords.length > 0) {
    parts.push(`<dc:subject><rdf:Bag>${values.keywords.map((word) => li(word)).join('')}</rdf:Bag></dc:subject>`);
    parts.push(`<pdf:Keywords>${escapeXml(values.keywords.join(' '))}</pdf:Keywords>`);
  }
  if (values.producer) parts.push(`<pdf:Producer>${escapeXml(values.producer)}</pdf:Producer>`);
  if (values.creator) parts.push(`<xmp:CreatorTool>${escapeXml(values.creator)}</xmp:CreatorTool>`);
  if (values.modified) {
    parts.push(`<xmp:ModifyDate>${xmpDate(values.modified)}</xmp:ModifyDate>`);
    parts.push(`<xmp:MetadataDate>${xmpDate(values.modified)}</xmp:MetadataDate>`);
  }
  const declarations = (['rdf', 'dc', 'pdf', 'xmp'] as const).map((ns) => ` xmlns:${ns}="${NAMESPACES[ns]}"`).join('');
  return `<rdf:Description rdf:about=""${declarations}>${parts.join('')}</rdf:Description>`;
}

const EMPTY_PACKET =
  '<?xpacket begin="\u{feff}" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">' +
  `<rdf:RDF xmlns:rdf="${NAMESPACES.rdf}"></rdf:RDF></x:xmpmeta><?xpacket end="w"?>`;

/**
 * The packet with the edited properties replaced by `values`. A packet with no
 * RDF body holds nothing a reader can use: it is replaced by a fresh one.
 */
export function updatedXmp(xml: string, values: XmpValues): string {
  const rdf = prefixOf(xml, 'rdf');
  const body = new RegExp(`<${escapeRegExp(rdf)}:RDF(\\s[^<>]*)?>`).exec(xml);
  if (!body) return updatedXmp(EMPTY_PACKET, values);
  const edited = [...PROPERTIES, ...(values.modified ? DATES : [])];
  let rest = xml.slice(body.index + body[0].length);
  for (const [ns, name] of edited) rest = withoutProperty(rest, `${prefixOf(xml, ns)}:${name}`);
  return xml.slice(0, body.index + body[0].length) + description(values) + rest;
}

/** Packets are UTF-8 as a rule; UTF-16 ones carry a byte-order mark. */
export function packetText(bytes: Uint8Array): string {
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  return new TextDecoder('utf-8').decode(bytes);
}
