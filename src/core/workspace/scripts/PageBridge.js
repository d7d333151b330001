// The page's half of the Workspace bridge, run at document start in every
// frame of the page's own world: one `window.webkit.messageHandlers.<name>`
// per handler, and the events that carry bodies to the isolated script and
// replies back. The frame test runs before any script of the page can.
// Called with the handlers: [{ name, reply, refuse }, …].
(function (handlers) {
  'use strict';
  const isMainFrame = window.top === window;
  const nonce = Math.random().toString(36).slice(2);
  const pending = new Map();
  let next = 0;
  document.addEventListener('ostrelbridge-reply', function (event) {
    let reply;
    try { reply = JSON.parse(event.detail); } catch (e) { return; }
    const settle = pending.get(reply.token);
    if (!settle) return;
    pending.delete(reply.token);
    let value = null;
    try { value = JSON.parse(reply.value); } catch (e) { value = null; }
    settle(value);
  });
  const send = function (name, json, token) {
    document.dispatchEvent(new CustomEvent('ostrelbridge-post',
      { detail: JSON.stringify({ name: name, body: json, token: token }) }));
  };
  const made = {};
  handlers.forEach(function (handler) {
    made[handler.name] = Object.freeze({
      postMessage: function (body) {
        let json;
        try { json = JSON.stringify(body === undefined ? null : body); } catch (e) { json = undefined; }
        if (json === undefined) {
          if (handler.reply) return Promise.reject(new TypeError('The message cannot be sent.'));
          throw new TypeError('The message cannot be sent.');
        }
        if (!isMainFrame) {
          if (!handler.reply) return undefined;
          let answer = null;
          try { answer = handler.refuse(JSON.parse(json)); } catch (e) { answer = null; }
          return Promise.resolve(answer === undefined ? null : answer);
        }
        if (!handler.reply) { send(handler.name, json, ''); return undefined; }
        const token = nonce + ':' + (++next);
        return new Promise(function (resolve) { pending.set(token, resolve); send(handler.name, json, token); });
      }
    });
  });
  const webkit = window.webkit || {};
  webkit.messageHandlers = Object.freeze(made);
  window.webkit = webkit;
})
