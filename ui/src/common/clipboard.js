// Puts text on the clipboard. The asynchronous clipboard needs a secure
// context the app:// page may not count as; the selection of a hidden text
// field copies in any page.
export async function copyText(text, doc = document) {
  if (globalThis.navigator?.clipboard?.writeText) {
    try {
      await globalThis.navigator.clipboard.writeText(text);
      return true;
    } catch {
      // falls through to the selection
    }
  }
  const field = doc.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  doc.body.appendChild(field);
  field.select();
  let copied = false;
  try {
    copied = doc.execCommand?.('copy') ?? false;
  } finally {
    field.remove();
  }
  return copied;
}
