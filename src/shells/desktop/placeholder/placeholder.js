// Stands in for the front end until it is built: shows the version the backend reports, which
// proves the page, its script and the command bridge work under the content security policy.
const version = document.getElementById('version');

window.__BRIVEL__.invoke('app_info').then(
  (info) => {
    version.textContent = `Versión ${info.version}`;
    version.dataset.state = 'ready';
  },
  (error) => {
    version.textContent = typeof error === 'string' ? error : error.message;
    version.dataset.state = 'failed';
  },
);
