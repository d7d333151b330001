// The isolated half of the Workspace bridge, after the web channel's own
// client script: the only holder of the channel. It reads its frame's facts
// itself for every message. Called with the name the bridge is published
// under.
(function (channelName) {
  'use strict';
  if (window.top !== window || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  let bridge = null;
  const waiting = [];
  const forward = function (message) {
    const facts = { isMainFrame: window.top === window, origin: location.origin, url: location.href };
    bridge.post(message.name, message.body, facts, message.token);
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects[channelName];
    bridge.replied.connect(function (token, value) {
      document.dispatchEvent(new CustomEvent('ostrelbridge-reply',
        { detail: JSON.stringify({ token: token, value: value }) }));
    });
    waiting.splice(0).forEach(forward);
  });
  document.addEventListener('ostrelbridge-post', function (event) {
    let message;
    try { message = JSON.parse(event.detail); } catch (e) { return; }
    if (!message || typeof message.name !== 'string' || typeof message.body !== 'string'
        || typeof message.token !== 'string') return;
    if (bridge) forward(message); else waiting.push(message);
  });
})
