// Files dropped on the window. The page takes the drop (the web view would
// otherwise try to open the file in its place) and only says that something
// was dropped: the shell knows which file.

function carriesFiles(event) {
  const types = event.dataTransfer?.types;
  return types != null && Array.from(types).some((type) => type === 'Files' || type === 'text/uri-list');
}

// Listens on the window; onFileDropped() runs once per drop of files. Returns
// a function that stops listening.
export function installFileDrop({ onFileDropped }, win = window) {
  const over = (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  };
  const drop = (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    onFileDropped();
  };
  win.addEventListener('dragover', over);
  win.addEventListener('drop', drop);
  return () => {
    win.removeEventListener('dragover', over);
    win.removeEventListener('drop', drop);
  };
}
