// The licences of the third-party software, fonts and data the interface
// carries; the build writes it beside index.html (thirdPartyNotices.ts).
export const NOTICES_FILE = 'THIRD-PARTY-NOTICES.txt';
