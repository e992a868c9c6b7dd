// The shell's native dialogs: a message box, and a yes/no question that yields its answer.
export { ask, message } from '../bridge.js';
