var B = null;
(function () {
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;
  new QWebChannel(qt.webChannelTransport, function (ch) { B = ch.objects.bridge || null; });
})();
