// "Weitere ▾" of the material page's header: the actions used less often
// (the exchange files, the label sheet). The list stays mounted while closed
// so that an export's outcome or an import's preview outlives the menu;
// `children` gets the menu's close for the entries that lead elsewhere.
import { useCallback, useRef, useState } from 'preact/hooks';
import { useDismiss } from '../common/useDismiss.js';

export default function MoreMenu({ children }) {
  const [open, setOpen] = useState(false);
  const menu = useRef(null);
  const toggle = useRef(null);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, close, menu, toggle);
  return (
    <div class="more-menu" ref={menu}>
      <button
        ref={toggle}
        type="button"
        class="material-button"
        aria-haspopup="menu"
        aria-expanded={open ? 'true' : 'false'}
        onClick={() => setOpen(!open)}
      >
        Weitere ▾
      </button>
      <div class="more-menu-list" role="menu" hidden={!open}>
        {children(close)}
      </div>
    </div>
  );
}
