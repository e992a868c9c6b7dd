import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFileDrop } from './fileDrop.js';

// jsdom has no DataTransfer: an event carries a stand-in with the types a drag offers.
function dragEvent(type, types) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  event.dataTransfer = { types, dropEffect: 'none' };
  return event;
}

describe('files dropped on the window', () => {
  let uninstall = () => {};
  afterEach(() => uninstall());

  it('takes drags that carry files and reports each drop once', () => {
    const onFileDropped = vi.fn();
    uninstall = installFileDrop({ onFileDropped });
    for (const types of [['Files'], ['text/uri-list'], ['text/plain', 'Files']]) {
      const over = dragEvent('dragover', types);
      document.body.dispatchEvent(over);
      expect(over.defaultPrevented, types.join()).toBe(true);
      expect(over.dataTransfer.dropEffect).toBe('copy');
      const drop = dragEvent('drop', types);
      document.body.dispatchEvent(drop);
      expect(drop.defaultPrevented).toBe(true);
    }
    expect(onFileDropped).toHaveBeenCalledTimes(3);
  });

  it('leaves other drags, like text moved inside a field, to the page', () => {
    const onFileDropped = vi.fn();
    uninstall = installFileDrop({ onFileDropped });
    for (const type of ['dragover', 'drop']) {
      const event = dragEvent(type, ['text/plain']);
      document.body.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(false);
    }
    expect(onFileDropped).not.toHaveBeenCalled();
  });

  it('stops listening when uninstalled', () => {
    const onFileDropped = vi.fn();
    installFileDrop({ onFileDropped })();
    document.body.dispatchEvent(dragEvent('drop', ['Files']));
    expect(onFileDropped).not.toHaveBeenCalled();
  });
});
