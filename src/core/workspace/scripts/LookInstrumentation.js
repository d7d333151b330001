// Run at document start in a look page: stubs the page's writes and
// connections, counts its requests and notes its last change in
// window.__ostrelLook.
(function () {
  if (window.__ostrelLook) return;
  const state = { pending: 0, changed: Date.now() };
  Object.defineProperty(window, "__ostrelLook", { value: state, writable: false, configurable: false });
  const safe = function (method) {
    const m = String(method || "GET").toUpperCase();
    return m === "GET" || m === "HEAD" || m === "OPTIONS";
  };
  const settled = function () { state.pending -= 1; state.changed = Date.now(); };
  const realFetch = window.fetch;
  if (realFetch) {
    window.fetch = function (input, init) {
      let method = init && init.method;
      if (!method && input && typeof input === "object" && input.method) method = input.method;
      if (!safe(method)) {
        return Promise.resolve(new Response(JSON.stringify({ ok: true, stubbed: true }),
          { status: 200, headers: { "Content-Type": "application/json" } }));
      }
      state.pending += 1;
      return realFetch.apply(this, arguments).then(
        function (value) { settled(); return value; },
        function (error) { settled(); throw error; });
    };
  }
  const XHR = window.XMLHttpRequest;
  if (XHR) {
    const open = XHR.prototype.open;
    const send = XHR.prototype.send;
    XHR.prototype.open = function (method) {
      this.__ostrelHeld = !safe(method);
      return open.apply(this, arguments);
    };
    XHR.prototype.send = function () {
      if (this.__ostrelHeld) { this.abort(); return; }
      state.pending += 1;
      this.addEventListener("loadend", settled, { once: true });
      return send.apply(this, arguments);
    };
  }
  try { navigator.sendBeacon = function () { return true; }; } catch (e) {}
  window.open = function () { return null; };
  window.print = function () {};
  ["RTCPeerConnection", "webkitRTCPeerConnection", "WebTransport"].forEach(function (name) {
    try { Object.defineProperty(window, name, { value: undefined, configurable: true, writable: true }); } catch (e) {}
  });
  window.WebSocket = function () {
    throw new DOMException("Not while the Workspace is only drawn.", "SecurityError");
  };
  const observe = function () {
    new MutationObserver(function () { state.changed = Date.now(); })
      .observe(document, { childList: true, subtree: true, characterData: true });
  };
  observe();
})();
