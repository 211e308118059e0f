// The browser side of desktop scanning: the requests of the scanning protocol to the desktop
// client on this computer (http://127.0.0.1:9003), each answered through a scripted signal of
// the server's scanning controller. qmk_scan_client.declare names the controller's element
// and the web server's address (cda) that every request carries.
(function () {
  const client = 'http://127.0.0.1:9003';
  const state = { anchor: null, cda: '' };

  // The browser's request object for a cross-origin GET with credentials; null without
  // cross-origin support (the older cross-domain object is obsolete and not used).
  function createCORSRequest(method, url) {
    const xhr = new XMLHttpRequest();
    if (!('withCredentials' in xhr)) return null;
    xhr.open(method, url, true);
    xhr.withCredentials = true;
    return xhr;
  }

  function makeCorsRequest(url, callback) {
    const xhr = createCORSRequest('GET', url);
    if (!xhr) {
      callback('CORS not supported');
      return;
    }
    xhr.onload = () => callback(xhr.responseText);
    xhr.onerror = () => callback('Woops, there was an error making the request.');
    xhr.send();
  }

  // One request; its reply goes to the signal of the controller that asked.
  function request(pathAndQuery, signal) {
    const anchor = state.anchor;
    makeCorsRequest(client + pathAndQuery, (reply) => {
      const text = reply == null ? 'Local service not found, please install Varnex Web Client' : reply;
      if (anchor) webui.emit(anchor, signal, text);
    });
  }

  webui.define('qmk_scan_client.declare', (anchor, cda) => {
    state.anchor = anchor;
    state.cda = cda;
  });
  webui.define('qlr_scanner_session_start', () =>
    request('/qlr_session?acc=session_start&cda=' + state.cda, 'on_session_start'));
  webui.define('qlr_scanner_session_create', (sessiontoken, srctoken) =>
    request('/qlr_session?acc=session_create&id=' + srctoken + '&token=' + sessiontoken + '&cda=' + state.cda,
      'on_session_create'));
  webui.define('qlr_scanner_session_close', (sessionid) =>
    request('/qlr_session?sesid=' + sessionid + '&acc=session_close&cda=' + state.cda, 'on_session_close'));
  webui.define('qlr_scanner_get_scanner_list', (sessionid) =>
    request('/qlr_scanner?sesid=' + sessionid + '&acc=get_scanner_list&cda=' + state.cda, 'onScannerListRec'));
  webui.define('qlr_scanner_show_scanner_settings', (sessionid, scannername) =>
    request('/qlr_scanner?sesid=' + sessionid + '&acc=show_scanner_settings&cda=' + state.cda +
      '&scanner=' + scannername, 'onScannerSettingsEnd'));
  webui.define('qlr_scanner_scan_now', (sessionid, scannername, ui) =>
    request('/qlr_scanner?sesid=' + sessionid + '&acc=scan_now&ui=' + ui + '&cda=' + state.cda +
      '&scanner=' + scannername, 'onScannerScanEnd'));
  webui.define('qlr_scanner_get_transfer_status', (sessionid) =>
    request('/qlr_scanner?sesid=' + sessionid + '&acc=get_transfer_status&cda=' + state.cda, 'onGetTransferStatus'));
})();
