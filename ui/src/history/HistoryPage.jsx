export default function HistoryPage() {
  return (
    <section class="placeholder-page">
      <h1>Protokoll</h1>
      <p>Hier entsteht der Verlauf deiner Aktivitäten.</p>
    </section>
  );
}
