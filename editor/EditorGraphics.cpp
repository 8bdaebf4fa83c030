// The editor functions; written with the editor.
