// Keeps the web view's autofill, autocorrection, capitalisation and spell-check
// away from every field of the page, including fields that views add later.

const FIELD_ATTRIBUTES = [
  ['aria-autocomplete', 'none'],
  ['autocorrect', 'off'],
  ['autocapitalize', 'off'],
  ['spellcheck', 'false'],
  ['autocomplete', 'new-password'],
];

const POLICY_SELECTOR = 'form, input, textarea';

export function applyInputPolicy(element) {
  const tag = element.tagName;
  if (tag === 'FORM') {
    element.setAttribute('autocomplete', 'off');
  } else if (tag === 'INPUT' || tag === 'TEXTAREA') {
    for (const [name, value] of FIELD_ATTRIBUTES) element.setAttribute(name, value);
  }
}

function applyToTree(node) {
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  applyInputPolicy(node);
  node.querySelectorAll(POLICY_SELECTOR).forEach(applyInputPolicy);
}

// Watches the whole document; returns a function that stops watching.
export function installInputPolicy(doc = document) {
  const applyToDocument = () => doc.querySelectorAll(POLICY_SELECTOR).forEach(applyInputPolicy);
  if (doc.readyState === 'loading') {
    doc.addEventListener('DOMContentLoaded', applyToDocument, { once: true });
  } else {
    applyToDocument();
  }

  const observer = new MutationObserver((mutations) => {
    for (const mutation of mutations) mutation.addedNodes.forEach(applyToTree);
  });
  observer.observe(doc.documentElement, { childList: true, subtree: true });

  const onFocus = (event) => {
    if (event.target instanceof Element) applyInputPolicy(event.target);
  };
  doc.addEventListener('focus', onFocus, true);

  return () => {
    observer.disconnect();
    doc.removeEventListener('focus', onFocus, true);
    doc.removeEventListener('DOMContentLoaded', applyToDocument);
  };
}
