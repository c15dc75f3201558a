// What the tests of the web kit need from outside it: a press as the page's listeners would have
// taken it in, between two frames, and a pixel of the page's canvas.
mergeInto(LibraryManager.library, {
    webTestPress: function(buttons) { Module.kit.testPress(buttons); },
    webTestEscapeTap: function() { Module.kit.testEscapeTap(); },
    webTestPixel: function(x, y) {
        const canvas = document.getElementById('screen');
        const [r, g, b] = canvas.getContext('2d').getImageData(x, y, 1, 1).data;
        return (r << 16) | (g << 8) | b;
    },
});
