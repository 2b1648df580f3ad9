# Variants, the type library and dispatch by identifier.
