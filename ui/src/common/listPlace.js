// Where a list that opens under a field goes: placed in the window (fixed),
// not inside the dialog around the field, whose scrolling would cut it off.
import { useLayoutEffect, useState } from 'preact/hooks';
import './listPlace.css';

const LIST_HEIGHT = 320;
const WINDOW_MARGIN = 8;

// Where the open list goes in the window: under the field, or above it when
// there is more room there; as high as the room allows, at most LIST_HEIGHT.
export function listPlacement(field, windowHeight) {
  const below = windowHeight - field.bottom - WINDOW_MARGIN;
  const above = field.top - WINDOW_MARGIN;
  const upwards = below < LIST_HEIGHT && above > below;
  const room = Math.max(Math.min(LIST_HEIGHT, upwards ? above : below), 0);
  return {
    position: 'fixed',
    left: `${field.left}px`,
    width: `${field.width}px`,
    maxHeight: `${room}px`,
    ...(upwards ? { bottom: `${windowHeight - field.top + 4}px` } : { top: `${field.bottom + 4}px` }),
  };
}

export function useListPlace(open, fieldRef) {
  const [place, setPlace] = useState(undefined);
  useLayoutEffect(() => {
    if (!open || !fieldRef.current) return undefined;
    const measure = () => setPlace(listPlacement(fieldRef.current.getBoundingClientRect(), window.innerHeight));
    measure();
    // The dialog may scroll or the window change size while the list is open.
    window.addEventListener('resize', measure);
    window.addEventListener('scroll', measure, true);
    return () => {
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [open]);
  return open ? place : undefined;
}

