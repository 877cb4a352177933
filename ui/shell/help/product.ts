// The product facts the interface shows, and the maker's addresses that its
// links open (in the system's default browser).
export const PRODUCT_NAME = 'Korvel PDF Editor';
export const VERSION_TEXT = 'Version 1.1.0';
export const MAKER = 'Brannock Software';
export const MAKER_WEBSITE = 'https://www.brannocksoftware.com';
export const MAKER_SUPPORT = 'https://www.brannocksoftware.com/contact';
export const RIGHTS_NOTICE = '© 2026 Brannock Software. All rights reserved.';
