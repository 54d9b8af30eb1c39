// libkorax.so: the exported functions of korax/api/exports over the static
// libraries of the three subsystems.
