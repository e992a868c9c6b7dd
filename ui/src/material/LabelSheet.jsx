// The print preview of the chosen spools' labels. "Drucken" hands the page to
// the web view's print operation, whose GTK dialog prints or writes a PDF;
// only the sheets are printed.
import { createPortal } from 'preact/compat';
import { useEffect, useState } from 'preact/hooks';
import { ColourDot } from '../common/colorSwatch.jsx';
import { LABEL_LAYOUTS, labelCodeText, labelLayout, labelPages, pageRule } from './labelSheet.js';
import QrCode from '../common/QrCode.jsx';
import { inventoryOrigin, useOtherInventory } from '../common/otherInventory.js';
import { getNetworkSharing } from '../api/network.js';
import { printPage } from '../api/print.js';

function Label({ spool, origin }) {
  const text = labelCodeText(spool.id, origin);
  return (
    <div class="label" data-spool-id={spool.id}>
      <QrCode className="label-qr" text={text} label={text} paper="var(--label-paper)" ink="var(--label-ink)" />
      <div class="label-text">
        <strong class="label-name">{spool.name_en || `#${spool.id}`}</strong>
        <span>{spool.manufacturer}</span>
        <span>
          {spool.type} · {spool.diameter} mm
        </span>
        <span class="label-colour">
          <ColourDot className="label-swatch" color={spool.color} testId="label-swatch" />
          {spool.color_name_de && spool.color_name_de !== spool.color_name_en
            ? `${spool.color_name_en} / ${spool.color_name_de}`
            : spool.color_name_en}
        </span>
      </div>
    </div>
  );
}

export default function LabelSheet({ spools, onClose }) {
  const [layoutId, setLayoutId] = useState(LABEL_LAYOUTS[0].id);
  const layout = labelLayout(layoutId);
  // While the inventory is shared, the codes carry the link a phone opens.
  // Another PC's inventory answers this window because it is shared: its
  // labels carry that PC's link, as the labels printed there do.
  const { connection } = useOtherInventory();
  const [sharedOrigin, setSharedOrigin] = useState(null);
  const origin = connection ? inventoryOrigin(connection) : sharedOrigin;
  useEffect(() => {
    if (connection) return undefined;
    let shown = true;
    getNetworkSharing()
      .then((sharing) => {
        if (shown && sharing.enabled) setSharedOrigin(sharing.address);
      })
      .catch((error) => console.error('Fehler beim Laden der Freigabe:', error));
    return () => {
      shown = false;
    };
  }, [connection]);
  // While the sheet is open, printing prints only the sheets (MaterialPage.css).
  useEffect(() => {
    document.body.classList.add('printing-labels');
    return () => document.body.classList.remove('printing-labels');
  }, []);
  const print = async () => {
    try {
      await printPage();
    } catch (error) {
      console.error('Fehler beim Drucken:', error);
    }
  };
  return createPortal(
    <div class="label-sheet-layer">
      <style>{pageRule(layout)}</style>
      <div class="label-sheet" role="dialog" aria-modal="true" aria-label="Etiketten drucken">
        <div class="label-sheet-header">
          <h2>Etiketten drucken</h2>
          <div class="label-layouts" role="group" aria-label="Format">
            {LABEL_LAYOUTS.map((choice) => (
              <button
                key={choice.id}
                type="button"
                class={choice.id === layoutId ? 'material-button pressed' : 'material-button'}
                aria-pressed={choice.id === layoutId ? 'true' : 'false'}
                onClick={() => setLayoutId(choice.id)}
              >
                {choice.name}
              </button>
            ))}
          </div>
          <button type="button" class="material-button material-button-primary" onClick={print}>
            Drucken
          </button>
          <button type="button" class="material-button" onClick={onClose}>
            Schließen
          </button>
        </div>
        <div class={`label-print-area layout-${layout.id}`}>
          {labelPages(spools, layout).map((page, index) => (
            <div class="label-page" key={index}>
              {page.map((spool) => (
                <Label key={spool.id} spool={spool} origin={origin} />
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}
