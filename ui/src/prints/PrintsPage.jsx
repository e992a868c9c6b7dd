export default function PrintsPage() {
  return (
    <section class="placeholder-page">
      <h1>Druckaufträge</h1>
      <p>Hier entsteht die Liste deiner aktuellen und geplanten Drucke.</p>
    </section>
  );
}
