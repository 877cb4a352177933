(() => {
  if (location.protocol !== 'korvel:' || location.host !== 'localhost') return;
  const key = __KORVEL_CALL_KEY__;
  const label = __KORVEL_WINDOW_LABEL__;
  const base = 'korvel://localhost/__korvel_invoke__/';
  const encoder = new TextEncoder();
  // The program's web-process extension, when loaded: calls travel as
  // messages and file bytes as descriptors. Taken away from the page.
  const fast = window.__korvel_fast_channel__;
  if (fast) delete window.__korvel_fast_channel__;
  /**
   * @param {string} cmd
   * @param {KorvelCallArgs} args
   * @param {KorvelCallOptions} options
   * @param {boolean} keepFile
   */
  function viaMessage(cmd, args, options, keepFile) {
    // Called only when the extension is there.
    const channel = /** @type {KorvelFastChannel} */ (fast);
    /** @type {Record<string, string>} */
    const headers = {};
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    let body = null;
    let json = '';
    // A view of the caller's bytes, not a copy: the extension copies them
    // piece by piece, a piece a turn of the page, without pinning the
    // caller's buffer. The bytes stay as they are until the call settles.
    if (args instanceof ArrayBuffer) body = new Uint8Array(args);
    else if (ArrayBuffer.isView(args)) body = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    else json = JSON.stringify(args === undefined ? {} : args);
    return new Promise((resolve, reject) => {
      channel.call(String(cmd), key, JSON.stringify(headers), json, body, keepFile, (kind, value) => {
        if (kind === 'error') reject(String(value));
        else if (kind === 'json') {
          try { resolve(JSON.parse(value)); } catch (error) { reject(String(error)); }
        } else if (kind === 'file') {
          const { handle, size } = value;
          let open = true;
          resolve(Object.freeze({
            size,
            read: (/** @type {number} */ begin, /** @type {number} */ end) => channel.read(handle, begin, end),
            close: () => { if (open) channel.close(handle); open = false; },
          }));
        } else resolve(value);
      });
    });
  }
  const uploadBase = 'korvel://localhost/__korvel_upload__/';
  // Bytes larger than this go ahead of their call in pieces of this size:
  // the engine copies a request's body several times over, a piece at a
  // time that stays small.
  const piece = 16 << 20;
  let uploads = 0;
  /**
   * @param {string} url
   * @param {Record<string, string>} headers
   * @param {BodyInit | undefined} body
   */
  async function post(url, headers, body) {
    let response;
    try {
      response = await fetch(url, { method: 'POST', headers, body });
    } catch (/** @type {any} */ error) {
      throw String(error && error.message ? error.message : error);
    }
    if (!response.ok) throw await response.text();
    return response;
  }
  /**
   * Sends the bytes in pieces, in order, and answers the name of their upload.
   * @param {Uint8Array<ArrayBuffer>} bytes
   */
  async function upload(bytes) {
    const id = `${Date.now().toString(36)}-${(uploads++).toString(36)}`;
    for (let at = 0; at < bytes.byteLength; at += piece) {
      const headers = { 'Korvel-Invoke-Key': key, 'Korvel-Upload-Offset': String(at), 'Content-Type': 'application/octet-stream' };
      await post(uploadBase + encodeURIComponent(id), headers, bytes.subarray(at, at + piece));
    }
    return id;
  }
  /**
   * Reads an answer's bytes as they come into out at `at`, never gathered
   * first and copied whole; they must fill exactly `length` bytes.
   * @param {Response} response
   * @param {Uint8Array} out
   * @param {number} at
   * @param {number} length
   */
  async function readInto(response, out, at, length) {
    if (!response.body) throw 'the answer brought no bytes';
    const reader = response.body.getReader();
    const end = at + length;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value.byteLength > end - at) {
        await reader.cancel();
        throw 'the answer is longer than its stated size';
      }
      out.set(value, at);
      at += value.byteLength;
    }
    if (at !== end) throw 'the answer was cut short';
  }
  /** @param {Response} response */
  async function answerBytes(response) {
    const size = Number(response.headers.get('Content-Length'));
    if (!Number.isSafeInteger(size) || size <= 0) return response.arrayBuffer();
    const out = new Uint8Array(size);
    await readInto(response, out, 0, size);
    return out.buffer;
  }
  const servedBase = 'korvel://localhost/__korvel_file__/';
  // A large answer stays in the host's open file: it is read a range a
  // request, each no larger than this, into one buffer.
  const range = 8 << 20;
  /** @param {{ handle: string, size: number }} served */
  async function readServed({ handle, size }) {
    const url = servedBase + encodeURIComponent(handle);
    try {
      const out = new Uint8Array(size);
      for (let at = 0; at < size; at += range) {
        const end = Math.min(size, at + range);
        let response;
        try {
          response = await fetch(url, { headers: { 'Korvel-Invoke-Key': key, 'Korvel-Range': `${at}-${end}` } });
        } catch (/** @type {any} */ error) {
          throw String(error && error.message ? error.message : error);
        }
        if (!response.ok) throw await response.text();
        await readInto(response, out, at, end - at);
      }
      return out.buffer;
    } finally {
      post(url, { 'Korvel-Invoke-Key': key }, undefined).catch(() => {});
    }
  }
  /**
   * @param {string} cmd
   * @param {KorvelCallArgs} args
   * @param {KorvelCallOptions} options
   */
  async function viaScheme(cmd, args, options) {
    /** @type {Record<string, string>} */
    const headers = { 'Korvel-Invoke-Key': key };
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    /** @type {Uint8Array<ArrayBuffer> | undefined} */
    let body;
    // A Blob body crashes WebKit's custom-scheme reader: always send bytes.
    if (args instanceof ArrayBuffer) body = new Uint8Array(args);
    else if (ArrayBuffer.isView(args)) body = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    const bytes = body !== undefined;
    if (!body) body = encoder.encode(JSON.stringify(args === undefined ? {} : args));
    headers['Content-Type'] = bytes ? 'application/octet-stream' : 'application/json';
    if (bytes && body.byteLength > piece) {
      headers['Korvel-Upload'] = await upload(body);
      body = undefined;
    }
    const response = await post(base + encodeURIComponent(cmd), headers, body);
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/json')) return response.json();
    if (type.startsWith('application/octet-stream')) return answerBytes(response);
    if (type.startsWith('application/vnd.korvel.file+json')) return readServed(await response.json());
    return response.text();
  }
  /** @type {(cmd: string, args?: KorvelCallArgs, options?: KorvelCallOptions) => Promise<unknown>} */
  const invoke = (cmd, args = {}, options = {}) =>
    fast ? viaMessage(cmd, args, options, false) : viaScheme(cmd, args, options);
  // A call whose bytes stay in the host's open file, read by range: only on
  // the message road (there is no other way to keep a file open).
  const openFile = fast ? (/** @type {string} */ cmd, /** @type {KorvelCallArgs} */ args = {}) => viaMessage(cmd, args, {}, true) : undefined;
  Object.defineProperty(window, '__KORVEL_INTERNALS__', {
    value: Object.freeze({ invoke, openFile, metadata: Object.freeze({ currentWindow: Object.freeze({ label }) }) }),
    enumerable: false, writable: false, configurable: false,
  });
})();
