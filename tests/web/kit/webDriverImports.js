// The contract suite's input from outside, for the web kit: a press as the page's listeners
// would have taken it in, between two frames.
mergeInto(LibraryManager.library, {
  webTestPress: function(buttons) {
    Module.kit.testPress(buttons);
  },
  webTestEscapeTap: function() {
    Module.kit.testEscapeTap();
  },
});
