// The job a printer is running: its name, a progress bar and the time left.
import { jobPercent, jobStatusText, timeLeftText } from './printerState.js';
import './printerStatus.css';

export default function PrinterJob({ job }) {
  const percent = jobPercent(job);
  const timeLeft = timeLeftText(job);
  const status = jobStatusText(job);
  return (
    <div class="printer-job">
      <div class="printer-job-name">{job.name || 'Unbenannter Druck'}</div>
      {percent !== null && (
        <div
          class="printer-job-bar"
          role="progressbar"
          aria-label={`Fortschritt von „${job.name || 'Unbenannter Druck'}“`}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
        >
          <div class="printer-job-bar-fill" style={{ width: `${percent}%` }} />
        </div>
      )}
      <div class="printer-job-figures muted small">
        {percent !== null && <span>{percent} %</span>}
        {status && <span class="printer-job-status">{status}</span>}
        {timeLeft && <span>{timeLeft}</span>}
      </div>
    </div>
  );
}
