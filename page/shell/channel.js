// The program's bridge object. Null until the web channel is up; every call
// through it is asynchronous and made only after testing that it is set.
var B = null;
(function () {
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (ch) { B = ch.objects.bridge || null; });
})();
