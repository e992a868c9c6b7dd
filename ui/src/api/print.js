// The shell prints the page through the web view's print operation.
export { printPage } from '../bridge.js';
