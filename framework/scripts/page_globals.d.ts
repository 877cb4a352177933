// What the page scripts find in place before they run.

// Replaced by the host with JSON string literals before the script is added.
declare const __KORVEL_CALL_KEY__: string;
declare const __KORVEL_WINDOW_LABEL__: string;

// The program's web-process extension (web_extension.cpp), when it is loaded.
interface KorvelFastChannel {
  call(
    command: string,
    key: string,
    headersJson: string,
    argsJson: string,
    body: Uint8Array | null,
    keepFile: boolean,
    done: (kind: 'json' | 'text' | 'error' | 'file' | 'bytes', value: any) => void,
  ): void;
  read(handle: number, begin: number, end: number): ArrayBuffer;
  close(handle: number): void;
}

interface Window {
  __korvel_fast_channel__?: KorvelFastChannel;
}

// What a page call carries: JSON arguments, or bytes.
type KorvelCallArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView<ArrayBuffer> | undefined;
type KorvelCallOptions = { headers?: Record<string, unknown> } | undefined;
