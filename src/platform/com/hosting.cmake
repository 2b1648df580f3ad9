# Registry, library loading, hosting, property bags and window descriptions.
