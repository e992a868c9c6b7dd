import { useEffect } from 'preact/hooks';

// An open menu closes on Escape (giving the focus back to its toggle) and on a
// press anywhere outside `container`; that press still does what it does, so
// the click after the menu is never lost. Escape inside a dialog the menu
// opened belongs to that dialog.
export function useDismiss(open, onClose, container, toggle) {
  useEffect(() => {
    if (!open) return undefined;
    const onPointerDown = (event) => {
      if (!container.current?.contains(event.target)) onClose();
    };
    const onKeyDown = (event) => {
      if (event.key !== 'Escape' || event.target?.closest?.('[role="dialog"]')) return;
      event.preventDefault();
      onClose();
      toggle.current?.focus();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open, onClose]);
}
