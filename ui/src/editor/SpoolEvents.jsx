// The latest journal events of the spool being edited.
import { useEffect, useState } from 'preact/hooks';
import { getJournal } from '../api/journal.js';
import { germanLocalTime } from '../common/dates.js';
import { eventSentence } from '../common/journalSentences.js';

export const LATEST_EVENTS = 5;

// version: raised by the editor after a change, to load the events again.
export default function SpoolEvents({ spoolId, version }) {
  const [events, setEvents] = useState(null);
  useEffect(() => {
    let current = true;
    getJournal({ spool_id: spoolId, limit: LATEST_EVENTS })
      .then((page) => current && setEvents(page))
      .catch((error) => {
        console.error('Fehler beim Laden der Ereignisse:', error);
        if (current) setEvents([]);
      });
    return () => {
      current = false;
    };
  }, [spoolId, version]);
  if (events === null) return null;
  if (events.length === 0) return <p class="editor-hint">Noch keine Ereignisse.</p>;
  return (
    <ul class="spool-events" aria-label="Letzte Ereignisse">
      {events.map((event) => (
        <li key={event.id}>
          <span class="spool-event-when">{germanLocalTime(event.at)}</span> {eventSentence(event)}
        </li>
      ))}
    </ul>
  );
}
