import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { printFromDroppedFile } from '../api/prints.js';
import { readPrintFile } from '../prints/readPrintFile.js';
import { saveSpoolForm } from '../editor/saveSpoolForm.js';
import SpoolEditor from '../editor/SpoolEditor.jsx';
import { START_PAGE, pageFor, showsHeaderStrip, showsNewMenu } from './navigation.js';
import { useDismiss } from '../common/useDismiss.js';
import { inventoryConnection } from '../api/inventoryConnection.js';
import { OtherInventory } from '../common/otherInventory.js';
import InventoryBanner from './InventoryBanner.jsx';
import { installFileDrop } from './fileDrop.js';
import { installPageShortcuts } from './pageShortcuts.js';
import Sidebar from './Sidebar.jsx';

// Which view each page gets from the frame; the others receive nothing.
function pageProps(pageId, { navigate, spoolsVersion, newPrintAsked, newPrintTaken }) {
  if (pageId === 'overview') return { onNavigate: navigate, spoolsVersion };
  if (pageId === 'prints') return { openNewPrint: newPrintAsked, onNewPrintOpened: newPrintTaken };
  return {};
}

// The header's "+ Neu " menu; it closes as every menu of the page does.
function NewMenu({ open, onToggle, onClose, onNewSpool, onNewPrint }) {
  const menu = useRef(null);
  const toggle = useRef(null);
  useDismiss(open, onClose, menu, toggle);
  return (
    <div class="new-menu" ref={menu}>
      <button
        ref={toggle}
        type="button"
        class="btn btn-primary"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
      >
        + Neu <span class="new-menu-caret">▼</span>
      </button>
      {open && (
        <div class="new-menu-list" role="menu">
          <button type="button" role="menuitem" class="new-menu-entry" onClick={onNewSpool}>
            Neue Spule
          </button>
          <button type="button" role="menuitem" class="new-menu-entry" onClick={onNewPrint}>
            Neuer Druck
          </button>
        </div>
      )}
    </div>
  );
}

export default function AppShell() {
  const [currentPage, setCurrentPage] = useState(START_PAGE);
  const [spoolsVersion, setSpoolsVersion] = useState(0);
  const [menuOpen, setMenuOpen] = useState(false);
  const [editorOpen, setEditorOpen] = useState(false);
  // "Neuer Druck" asks the prints page for its form until the page has opened
  // it: true for an empty form, or the summary of a file dropped on the window.
  const [newPrintAsked, setNewPrintAsked] = useState(false);

  const closeMenu = useCallback(() => setMenuOpen(false), []);

  // Another PC's inventory ({host, port}) or null; each change builds the views afresh.
  const [connection, setConnection] = useState(null);
  const [inventoryVersion, setInventoryVersion] = useState(0);
  // After a connect or "Trennen" every view is built afresh; at the start only
  // when the window works on another PC's inventory.
  const askConnection = useCallback((rebuild = true) => {
    inventoryConnection()
      .then((state) => {
        setConnection(state);
        if (rebuild || state !== null) setInventoryVersion((version) => version + 1);
      })
      .catch((error) => console.error('Fehler beim Lesen der Verbindung:', error));
  }, []);
  useEffect(() => askConnection(false), []);
  const otherInventory = { connection, changed: () => askConnection() };

  const navigate = (pageId) => {
    setMenuOpen(false);
    setCurrentPage(pageId);
  };

  const openNewSpool = () => {
    setMenuOpen(false);
    setEditorOpen(true);
  };

  // Ctrl+N is the header's "Neue Spule" on every page, also where the header shows no button.
  const newSpoolRef = useRef(openNewSpool);
  newSpoolRef.current = openNewSpool;
  useEffect(() => installPageShortcuts({ onNewSpool: () => newSpoolRef.current() }), []);

  // A G-code or 3MF file dropped anywhere on the window opens the print form
  // filled in from it, as "Druck aus Datei…" does.
  const printDroppedFile = async () => {
    const summary = await readPrintFile(printFromDroppedFile);
    if (!summary) return;
    setEditorOpen(false);
    setNewPrintAsked(summary);
    navigate('prints');
  };
  useEffect(() => installFileDrop({ onFileDropped: () => printDroppedFile() }), []);

  // A new spool starts full: the conversion sets its remaining weight to the initial weight.
  const saveNewSpool = async (form) => {
    if (!(await saveSpoolForm(form, null))) return;
    setEditorOpen(false);
    setSpoolsVersion((version) => version + 1);
  };

  const page = pageFor(currentPage);

  return (
    <OtherInventory.Provider value={otherInventory}>
    <div class="app-shell" key={inventoryVersion}>
      <Sidebar currentPage={currentPage} onNavigate={navigate} />
      <div class="main-area">
        {connection && <InventoryBanner connection={connection} onChanged={() => askConnection()} />}
        {showsHeaderStrip(currentPage) && (
          <header class="header-strip">
            {showsNewMenu(currentPage) && (
              <NewMenu
                open={menuOpen}
                onToggle={() => setMenuOpen((open) => !open)}
                onClose={closeMenu}
                onNewSpool={openNewSpool}
                onNewPrint={() => {
                  setNewPrintAsked(true);
                  navigate('prints');
                }}
              />
            )}
          </header>
        )}
        <main class="page-area">
          {/* keyed by page id: a switch discards the old view and builds the new one fresh */}
          <page.View key={currentPage} {...pageProps(page.id, { navigate, spoolsVersion, newPrintAsked, newPrintTaken: () => setNewPrintAsked(false) })} />
        </main>
      </div>
      {editorOpen && <SpoolEditor spoolToEdit={null} onSave={saveNewSpool} onClose={() => setEditorOpen(false)} />}
    </div>
    </OtherInventory.Provider>
  );
}
