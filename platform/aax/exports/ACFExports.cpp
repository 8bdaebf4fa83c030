// The ACF entry points; written with the AAX layer.
