// What a user is told about the language data: where it comes from, and how
// to get what is missing.
import { BUNDLED_LANGUAGES } from './engineFiles';
import { OCR_LANGUAGES } from './languages';

const DATA_FOLDER = '/usr/share/tesseract-ocr/5/tessdata';
// Debian has no package for this code's data.
const WITHOUT_PACKAGE = new Set(['kur']);

export const languageName = (code: string) => OCR_LANGUAGES.find((language) => language.code === code)?.name ?? code;

/** The Debian package that installs the language's data, if there is one. */
export const systemPackage = (code: string) => (WITHOUT_PACKAGE.has(code) ? null : `tesseract-ocr-${code.replaceAll('_', '-')}`);

const howToInstall = (code: string) => {
  const name = systemPackage(code);
  return name ? `Install the package ${name} (sudo apt install ${name})` : `Put ${code}.traineddata into ${DATA_FOLDER}`;
};

/** The panel's line under the language list, true for the chosen language. */
export function languageHint(code: string): string {
  const name = systemPackage(code);
  const source = BUNDLED_LANGUAGES.includes(code)
    ? 'Its language data is built in.'
    : name
      ? `Its language data comes from the system package ${name}.`
      : `Its language data comes from the file ${code}.traineddata in ${DATA_FOLDER}.`;
  return `Select the primary language of the text in your document. ${source}`;
}

export const missingLanguageMessage = (code: string) =>
  `The ${languageName(code)} language data is not installed. ${howToInstall(code)}, then try again.`;

export const stalledLanguageMessage = (code: string, seconds: number) =>
  `The OCR engine did not get ready within ${seconds} seconds while loading the ${languageName(code)} language data. ${howToInstall(code)} again if it is damaged, then try again.`;

export const damagedLanguageMessage = (code: string) =>
  `The ${languageName(code)} language data is damaged and cannot be read. ${howToInstall(code)} again, then try again.`;
