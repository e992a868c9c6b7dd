// The shell's file operations, addressed relative to the data directory.
export { exists, mkdir, readTextFile, writeTextFile } from '../bridge.js';
