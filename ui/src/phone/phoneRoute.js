// The served page's two places: "/" the list, "/s/ID" one spool (the URL a
// label's QR code carries while sharing is on).
const SPOOL_PATH = /^\/s\/([1-9][0-9]{0,15})\/?$/;

export function phoneRoute(pathname) {
  const match = SPOOL_PATH.exec(pathname);
  return { spoolId: match ? Number(match[1]) : null };
}

export function spoolPath(id) {
  return `/s/${id}`;
}
